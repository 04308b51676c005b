; STUB (helper B replaces this file): find

; findText (F), continueSearch (C, hotkeys), startSearch ("~/{"): end at the full redisplay.
findText:
    jmp fullRedisplayPoint
continueSearch:
startSearch:
    jmp fullRedisplayPoint
