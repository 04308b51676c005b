; A counted input field on the screen: the capacity N, positions 0 to N - 1, and a
; terminator that is always 0; the content is the bytes before the first NUL. The editor
; writes through the BIOS whatever the output path.

; editPromptField: SI = the field (its capacity byte, the positions after it). Edits it from
; the BIOS cursor until Enter (content kept) or Esc (field emptied). Out AL = 0x0D or 0x1B.
; Uses AX, BX, CX, DX, DI; keeps SI, BP. DI stands at position i, the one under the cursor.
editPromptField:
    call readCursor
    mov [editStart], dx
    call drawPromptField
    lea di, [si + 1]
.key:
    xor ah, ah
    int 0x16
    cmp al, promptCancelled     ; Esc
    je .cancel
    cmp al, promptAccepted      ; Enter
    je .done
    cmp ah, scanDel
    je .delete
    cmp ah, scanLeft
    je .left
    cmp ah, scanRight
    je .right
    cmp ah, scanIns
    je .insert
    cmp ah, scanHome
    je .clear
    cmp ah, scanEnd
    je .clear
    cmp al, keyBackspace
    je .backspace
    ; Typing: nothing at index N, and only 0x1C to 0xFF are taken: code page 437's
    ; letters (an o with its umlaut is 0x94) are typed as a German or French keyboard
    ; gives them.
    call .atEnd
    je .key
    cmp al, 0x1C
    jb .key
    cmp byte [insertMode], 0
    je .store
    ; Insert: positions i to N - 2 move one place right, the last one is lost.
    push ax
    push si
    push di
    mov bl, [si]
    xor bh, bh
    lea si, [bx + si - 1]       ; position N - 2
    mov cx, si
    sub cx, di
    inc cx                      ; N - 1 - i bytes
    lea di, [si + 1]
    std
    rep movsb
    cld
    pop di
    pop si
    call redraw
    pop ax
.store:
    stosb
    mov ah, 0x09                ; written as typed, in the blank cells' attribute
    mov bx, promptBlankAttribute
    mov cx, 1
    int 0x10
    jmp .moved
.cancel:
    call clearPromptField
    mov al, promptCancelled
.done:
    ret
.delete:
    call deleteAt
    jmp .key
.backspace:
    call .atStart
    je .key
    dec di
    call setEditCursor
    call deleteAt
    jmp .key
.left:
    call .atStart
    je .key
    ; A space just before a NUL position is taken back, so Right then Left leaves no trace.
    cmp byte [di], 0
    jne .leftMove
    cmp byte [di - 1], ' '
    jne .leftMove
    mov byte [di - 1], 0
.leftMove:
    dec di
    jmp .moved
.right:
    call .atEnd
    je .key
    cmp byte [di], 0
    jne .rightMove
    mov byte [di], ' '
.rightMove:
    inc di
.moved:
    call setEditCursor
    jmp .key
.insert:
    xor byte [insertMode], 1
    jmp .key
.clear:
    call clearPromptField
    call redraw
    jmp .key
; ZF set when i is 0 (.atStart) or N (.atEnd). Use BX.
.atStart:
    lea bx, [si + 1]
    cmp di, bx
    ret
.atEnd:
    mov bl, [si]
    xor bh, bh
    lea bx, [bx + si + 1]
    cmp di, bx
    ret

; deleteAt: SI = the field, DI at position i. Positions i to N - 1 take the bytes of
; positions i + 1 to N, the terminator included; then the field is redrawn.
; Uses AX, BX, CX, DX.
deleteAt:
    push si
    push di
    mov cl, [si]
    xor ch, ch
    add cx, si
    inc cx                      ; the terminator's address
    sub cx, di                  ; N - i bytes
    lea si, [di + 1]
    rep movsb
    pop di
    pop si
    ; falls through

; redraw: the cursor to the field's start, the field drawn, the cursor back to position i.
; SI = the field, DI at position i. Uses AX, BX, CX, DX.
redraw:
    mov dx, [editStart]
    call placeHardwareCursor
    call drawPromptField
    ; falls through

; setEditCursor: the cursor to the column of position i. SI = the field, DI at position i.
; Uses AX, DX.
setEditCursor:
    mov dx, di
    sub dx, si
    dec dx
    add dx, [editStart]
    jmp placeHardwareCursor

; readCursor: out DH = row, DL = column of the BIOS cursor. Uses AX, CX.
readCursor:
    push bx
    mov ah, 0x03
    xor bh, bh
    int 0x10
    pop bx
    ret

; drawPromptField: SI = the field, drawn from the BIOS cursor, which ends where it was: the
; N blank cells with one BIOS call, then the content up to its first NUL or CR.
; Uses AX, BX, CX, DX.
drawPromptField:
    call readCursor
    push dx
    push si
    mov ax, 0x0920
    mov bx, promptBlankAttribute
    mov cl, [si]
    xor ch, ch
    int 0x10
    mov bl, barAttribute
.cell:
    inc si
    mov al, [si]
    test al, al
    jz .end
    cmp al, 13
    je .end
    call placeHardwareCursor
    push cx
    mov al, [si]
    mov ah, 0x09
    mov cx, 1
    int 0x10
    pop cx
    inc dx
    loop .cell
.end:
    pop si
    pop dx
    jmp placeHardwareCursor

; clearPromptField: SI = the field; NUL into its N positions. Uses AX, CX.
clearPromptField:
    push di
    lea di, [si + 1]
    mov cl, [si]
    xor ch, ch
    xor al, al
    rep stosb
    pop di
    ret

editStart:
    dw 0                        ; the field's first cell: DH row, DL column
