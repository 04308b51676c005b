        bits 16
        cpu 8086
        org 0x100
        mov dx, 0x03D4
        mov al, 0x0A
        out dx, al
        int 0x20
