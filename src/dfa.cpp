/*
 * dfa.cpp -- the deterministic pre-matcher: an automaton built from the
 * pattern text whose states are made while a buffer is scanned.
 * Not built yet: no automaton is ever made, and every search goes to the
 * platform's regex.
 */
#include "awk.h"
