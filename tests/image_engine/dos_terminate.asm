; INT 21h 4Ch with exit code 5; nothing after it runs.
        bits 16
        cpu 8086
        org 0x100
        mov ax, 0x4C05
        int 0x21
        int 0x13
