; The texts of embedded commands run to the first '}' or CR, which is taken but not kept.

; takeTextInBraces: copies the text from SI into the buffer at DI. CX = the bytes the
; buffer may take; with BL non-zero the reading stops as soon as the buffer is full, else
; further bytes are taken and dropped. A lap of the whole segment ends it too, so a file
; without a CR cannot hold the viewer. Out SI after the terminator (or after the byte that
; filled the buffer), DI after the last byte stored. Uses AX, CX, DX; keeps BX, BP.
takeTextInBraces:
    xor dx, dx                  ; 65536 bytes at most
.next:
    lodsb
    cmp al, '}'
    je .done
    cmp al, 13
    je .done
    jcxz .dropped
    stosb
    dec cx
    jnz .dropped
    test bl, bl
    jnz .done
.dropped:
    dec dx
    jnz .next
.done:
    ret
