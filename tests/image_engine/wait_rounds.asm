; Three waits, as the viewer makes them, for the engine to go round without the emulator:
; a clock read until the tick changes; a round of a key test and two clock reads through a
; subroutine, whose return addresses differ on the same stack slot, until a key comes; and a
; clock wait that counts its rounds in memory, which no round repeats. Ends with BX the
; count, CX:DX the last tick, AX the key.
        bits 16
        cpu 8086
        org 0x100
        xor ah, ah
        int 0x1A
        mov si, dx
.tick:  xor ah, ah
        int 0x1A
        cmp dx, si
        je .tick

.watch: mov ah, 0x01
        int 0x16
        jnz .key
        call sameTick
        call sameTick
        jmp .watch
.key:   xor ah, ah
        int 0x16
        push ax

        xor ah, ah
        int 0x1A
        mov si, dx
.count: inc word [counter]
        xor ah, ah
        int 0x1A
        cmp dx, si
        je .count
        mov bx, [counter]
        pop ax
        int 0x20

sameTick:
        xor ah, ah
        int 0x1A
        ret

counter: dw 0
