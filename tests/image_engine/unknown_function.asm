        bits 16
        cpu 8086
        org 0x100
        mov ah, 0x2A
        int 0x21
        int 0x20
