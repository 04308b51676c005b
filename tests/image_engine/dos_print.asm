; INT 21h 09h: prints up to the '$'; SI the AX after it.
        bits 16
        cpu 8086
        org 0x100
        mov ah, 0x09
        mov dx, message
        int 0x21
        mov si, ax
        int 0x20
message db "Hello", 13, 10, "$not this"
