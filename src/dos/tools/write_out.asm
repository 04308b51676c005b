; STUB (helper B replaces this file): write out

; writeOut (T): ends at the full redisplay.
writeOut:
    jmp fullRedisplayPoint
