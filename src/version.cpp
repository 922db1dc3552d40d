/* version.cpp -- the version text. */
#include "awk.h"

const char *version_string = "@(#)Qex Awk (tern) 3.0";
