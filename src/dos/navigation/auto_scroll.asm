; STUB (helper B replaces this file): automatic scrolling

; autoScroll: AL = motionForward or motionBackward; never returns.
autoScroll:
autoScrollForwardKey:
    jmp statusUpdatePoint
autoScrollBackwardKey:
    jmp statusUpdatePoint
