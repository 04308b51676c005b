        bits 16
        cpu 8086
        org 0x100
        mov ah, 0x0F
        int 0x10
        jmp $
