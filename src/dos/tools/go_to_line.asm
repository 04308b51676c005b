; STUB (helper B replaces this file): go to line

; goToLine (N): ends at the full redisplay.
goToLine:
    jmp fullRedisplayPoint
