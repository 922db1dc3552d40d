/* version.cpp -- the version text; start-up skips the "@(#)" marker. */
#include "awk.h"

const char *version_string = "@(#)Qex Awk (tern) 3.0";
const int patchlevel = 0;
