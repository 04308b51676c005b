; Reads keys until Esc, writing each character with teletype; then ends with 4Ch 0.
        bits 16
        cpu 8086
        org 0x100
next:   mov ah, 0x00
        int 0x16
        cmp al, 0x1B
        je done
        mov ah, 0x0E
        int 0x10
        jmp next
done:   mov ax, 0x4C00
        int 0x21
