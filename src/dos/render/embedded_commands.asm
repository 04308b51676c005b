; STUB (helper B replaces this file): the embedded commands

; runEmbeddedCommand: SI at the '/' of "~/"; returns SI where the line goes on, in the same
; column, or departs. The stub takes the '/' and the letter and does nothing.
runEmbeddedCommand:
    inc si
    inc si
    ret
