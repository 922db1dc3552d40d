# Start-up: usage, version, options and their diagnostics.

=== no arguments
$
! tern: start-up not built yet
? 1
