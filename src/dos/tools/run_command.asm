; STUB (helper B replaces this file): running a command

; runCommand: not yet there.
