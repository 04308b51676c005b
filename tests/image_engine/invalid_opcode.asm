        bits 16
        cpu 8086
        org 0x100
        nop
        db 0x0F, 0x0B           ; UD2, which no processor runs
        int 0x20
