; F1 to F10 and "~/0" to "~/9": the next label with a digit, in text order, wrapping round.

; jumpToLabelKey (dispatch index 0), jumpToLabel (the flags check): AL = the digit. Searches
; from one byte after the first byte the top line shows, so the label at which the view
; stands is passed over at first and the same key walks on to the next one. Neither topLine
; nor columnOffset is clamped. Never returns: ends at the full redisplay.
jumpToLabelKey:
jumpToLabel:
    mov dl, al
    mov bp, matchLabelInLine
    mov ax, [topLine]
    call byteAfterViewStart
    call walkLines
    jc .notFound
    mov [topLine], bx
    mov [columnOffset], ax
.notFound:
    jmp fullRedisplayPoint

; byteAfterViewStart: out CX = columnOffset + 1, read as a 16-bit position, since a label
; far out in a long line leaves it beyond 32767. Keeps every other register.
byteAfterViewStart:
    mov cx, [columnOffset]
    inc cx
    ret

; walkLines: the walk that the label jump and the text search share: the rest of line AX
; (signed) from byte CX, then the lines after it to the last, then from line 0 round to the
; start line, which is so searched a second time, whole. BP = the match routine, called with
; BX = a line and CX = a start byte, returning CF clear and AX = the byte position of a match,
; or CF set; it must keep BX, DX, BP and the stack as it found them. Out CF clear with
; BX = the line and AX = the byte of the first match, or CF set. Uses every register.
walkLines:
    push ax                     ; the start line, at [sp] below
    xchg bx, ax
    call compareLastLine
    jg .onward
    test bx, bx
    jl .onward
    push cx
    call bytesBeforeCr
    pop cx
    cmp cx, ax
    jae .onward
    call bp
    jnc .found
.onward:
    pop bx
    push bx
    inc bx
    jo .wrapAround              ; no line follows line 32767
    jns .onwardLine
    xor bx, bx
.onwardLine:
    call compareLastLine
    jg .wrapAround
    xor cx, cx
    call bp
    jnc .found
    inc bx
    jmp short .onwardLine
.wrapAround:
    xor bx, bx
.wrapLine:
    call compareLastLine
    jg .none
    mov si, sp
    cmp bx, [si]
    jg .none
    xor cx, cx
    call bp
    jnc .found
    inc bx
    jmp short .wrapLine
.none:
    stc
.found:
    pop si
    ret

; compareLastLine: flags of BX compared (signed) with the last line, entryCount - 2.
; Uses AX.
compareLastLine:
    mov ax, [entryCount]
    dec ax
    dec ax
    cmp bx, ax
    ret

; bytesBeforeCr: BX = line k; out AX = the number of bytes before its first CR.
; Uses CX, SI, DI. The image's own CRs end the scan of a line that has none.
bytesBeforeCr:
    call lineStart
    mov di, si
    mov al, 13
    mov cx, 0xFFFF
    repne scasb
    xchg ax, di
    sub ax, si
    dec ax
    ret

; matchLabelInLine: the match routine of the label jump, DL = the digit. BX = line k,
; CX = start byte; out CF clear and AX = the byte position of the first label's '~', or CF
; set. Only CR ends a line here; LF is an ordinary byte. Uses AX, SI, DI.
matchLabelInLine:
    call lineStart
    push si
    add si, cx
.byte:
    lodsb
    cmp al, 13
    je .none
    cmp al, '~'
    jne .byte
.tilde:
    mov di, si
.afterTilde:
    lodsb
    cmp al, 13
    je .none
    cmp al, '#'
    jne .byte
    lodsb
    cmp al, 13
    je .none
    cmp al, dl
    je .found
    cmp al, '~'
    je .tilde
    jmp short .byte
.found:
    xchg ax, di
    dec ax
    pop si
    sub ax, si
    clc
    ret
.none:
    pop si
    stc
    ret
