; STUB (helper B replaces this file): the repetition guard

; depart: AL = departRestart or departFullRedisplay, SP at loopStack; returns when the
; departure goes on (it may use every register), else continues at keyReadPoint or quits.
; The stub always lets it go on.
depart:
; guardKeyRead: the main loop read a key; whatever came before is no repetition.
guardKeyRead:
    ret
