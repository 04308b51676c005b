; STUB (helper B replaces this file): automatic scrolling

; autoScroll: AL = motionForward or motionBackward; never returns.
autoScrollForwardKey:
autoScrollBackwardKey:
autoScroll:
    jmp statusUpdatePoint
