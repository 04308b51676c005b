; Calls the PC, then counts for ever without another call.
        bits 16
        cpu 8086
        org 0x100
        mov ah, 0x0F
        int 0x10
again:  inc ax
        jmp again
