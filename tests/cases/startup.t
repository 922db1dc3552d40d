# Start-up: usage, version and licence texts, the options and -W words, the
# modes, and the diagnostics written before the program is read.

=== no arguments: usage, status 1
$
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version
? 1

=== --help
$ --help
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version

=== --usage
$ --usage
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version

=== -W help
$ -W help
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version

=== -W words ignore case
$ -W USAGE
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version

=== -W version
$ -W version
! Qex Awk (tern) 3.0, patchlevel 0

=== --version ends option processing at once
$ --version -W foo
! Qex Awk (tern) 3.0, patchlevel 0

=== --copyleft prints the licence and goes on
$ --copyleft -W version
! Copyright (c) 2026 The tern authors
!
! Permission is hereby granted, free of charge, to any person obtaining a copy
! of this software and associated documentation files (the "Software"), to deal
! in the Software without restriction, including without limitation the rights
! to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
! copies of the Software, and to permit persons to whom the Software is
! furnished to do so, subject to the following conditions:
! The above copyright notice and this permission notice shall be included in all
! copies or substantial portions of the Software.
!
! THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
! IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
! FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
! AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
! LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
! OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
! SOFTWARE.  The licence (the MIT License) is in the file LICENSE of the tern
! distribution and at https://opensource.org/license/mit.
! Qex Awk (tern) 3.0, patchlevel 0

=== -W copyright, then further words of the same argument
$ -W copyright,version
! Copyright (c) 2026 The tern authors
!
! Permission is hereby granted, free of charge, to any person obtaining a copy
! of this software and associated documentation files (the "Software"), to deal
! in the Software without restriction, including without limitation the rights
! to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
! copies of the Software, and to permit persons to whom the Software is
! furnished to do so, subject to the following conditions:
! The above copyright notice and this permission notice shall be included in all
! copies or substantial portions of the Software.
!
! THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
! IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
! FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
! AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
! LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
! OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
! SOFTWARE.  The licence (the MIT License) is in the file LICENSE of the tern
! distribution and at https://opensource.org/license/mit.
! Qex Awk (tern) 3.0, patchlevel 0

=== -W foo: every character of an unknown word
$ -W foo,version
! 'f' -- unknown option, ignored
! 'o' -- unknown option, ignored
! 'o' -- unknown option, ignored
! Qex Awk (tern) 3.0, patchlevel 0

=== -W xlint: a known word after an unknown character takes effect
$ -W xlint -mf=1 -W version
! 'x' -- unknown option, ignored
! tern: warning: -m[fr] option irrelevant in tern
! Qex Awk (tern) 3.0, patchlevel 0

=== -W lint,posix: lint warnings, and the option parser reports from then on
$ -W "lint, posix" -mr=1 -q --bogus --version
! tern: warning: -m[fr] option irrelevant in tern
! tern: invalid option -- 'q'
! tern: unrecognized option '--bogus'
! Qex Awk (tern) 3.0, patchlevel 0

=== -m without r= or f=
$ -mx --version
! tern: warning: -m option usage: -m[fr]=nnn
! Qex Awk (tern) 3.0, patchlevel 0

=== -W lint-old is not taken for lint
$ -W lint-old -mf=1 --version
! Qex Awk (tern) 3.0, patchlevel 0

=== empty program texts are ignored with a warning
$ -W source= --source= --version
! tern: warning: empty argument to -Wsource ignored
! tern: warning: empty argument to --source ignored
! Qex Awk (tern) 3.0, patchlevel 0

=== -F t under lint
$ --lint -F t --version
! tern: warning: -Ft does not set FS to tab in POSIX awk
! Qex Awk (tern) 3.0, patchlevel 0

=== an unknown option without -f: it would be the program, so usage
$ -x 'BEGIN { }'
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version
? 1

=== -f with a blank argument and nothing after it
$ -f " "
! tern: option requires an argument -- f
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version
? 1

=== a missing option argument outside posix mode
$ -v
! tern: option requires an argument -- v
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version
? 1

=== a missing option argument in posix mode: the parser's message only
$ --posix -F
! tern: option requires an argument -- 'F'
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version
? 1

=== -v without "="
$ -v abc 'BEGIN { }'
! tern: `abc' argument to `-v' not in `var=value' form
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version
? 1

=== -v with an invalid name
$ -v 1x=2 'BEGIN { }'
! tern: fatal: illegal name `1x' in variable assignment
? 2

=== -v with an empty name
$ --assign==2 'BEGIN { }'
! tern: fatal: illegal name `' in variable assignment
? 2

=== -v with a name that has a punctuation character
$ -v a.b=2 'BEGIN { }'
! tern: fatal: illegal name `a.b' in variable assignment
? 2

=== --posix overrides --traditional, even without lint
$ --posix --traditional
! tern: warning: --posix overrides --traditional
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version
? 1

=== POSIXLY_CORRECT turns on posix mode
env POSIXLY_CORRECT=
$ --lint --traditional
! tern: warning: environment variable `POSIXLY_CORRECT' set: turning on --posix
! tern: warning: --posix overrides --traditional
! Usage: tern [POSIX or Qex style options] -f progfile [--] file ...
! 	tern [POSIX or Qex style options] [--] 'program' file ...
! POSIX options:		Qex long options:
! 	-f progfile		--file=progfile
! 	-F fs			--field-separator=fs
! 	-v var=val		--assign=var=val
! 	-m[fr]=val
! 	-W compat		--compat
! 	-W copyleft		--copyleft
! 	-W copyright		--copyright
! 	-W csv			--csv
! 	-W help			--help
! 	-W lint			--lint
! 	-W lint-old		--lint-old
! 	-W posix		--posix
! 	-W re-interval		--re-interval
! 	-W source=program-text	--source=program-text
! 	-W traditional		--traditional
! 	-W usage		--usage
! 	-W version		--version
? 1

=== --nostalgia
$ --nostalgia
! awk: bailing out near line 1
? -6

=== -W nostalgia acts at once
$ -W nostalgia,version
! awk: bailing out near line 1
? -6
