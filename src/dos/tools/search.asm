; The one text search of the viewer: line by line from a start line to the end, then round
; from the first line, without regard to the case of a to z. A match makes its line the top
; line at the first column.

; promptOnStatusRow: SI = a NUL-terminated prompt of the image, written on row 24 by
; teletype; DL = the field's column, DI = the field, edited there. The prompt's CR and 79
; characters leave column 79 alone: a teletype write there would scroll the whole screen.
; Out AL = how the editor ended, SI = the field. Uses AX, BX, CX, DX, DI.
promptOnStatusRow:
    push dx
    mov dx, 0x1800
    call placeHardwareCursor
    mov cx, promptSize
    xor bh, bh
.char:
    lodsb
    test al, al
    jz .edit
    mov ah, 0x0E
    int 0x10
    loop .char
.edit:
    pop dx
    mov dh, statusRow
    call placeHardwareCursor
    mov si, di
    jmp editPromptField

; findText (dispatch index 11, F): the search prompt, then startSearch. Never returns.
findText:
    mov si, searchPrompt
    mov dl, searchFieldColumn
    mov di, searchField
    call promptOnStatusRow
    cmp al, promptCancelled
    je searchDone
    cmp byte [searchField + 1], 0
    je searchDone
    ; falls through

; startSearch (F, "~/{"): measures and upper-cases the search field, then searches from the
; top line at the byte after the first one it shows. Never returns: ends at the full
; redisplay.
startSearch:
    mov si, searchField + 1
    xor cx, cx
.measure:
    cmp cl, searchCapacity
    je .measured
    lodsb
    test al, al
    jz .measured
    call upperCase
    mov [si - 1], al
    inc cx
    jmp .measure
.measured:
    mov [searchLength], cx
    jcxz searchDone
    mov ax, [topLine]
    call byteAfterViewStart
    jmp searchFrom

; continueSearch (dispatch index 12, C; hotkeys): on from the line after the top line with
; the search string and its length as they stand. Never returns: ends at the full redisplay.
continueSearch:
    mov ax, [topLine]
    inc ax
    xor cx, cx
searchFrom:
    call searchLines
searchDone:
    jmp fullRedisplayPoint

; searchLines: AX = the start line, CX = the start byte. When the search string is found,
; topLine and columnOffset show it. Uses every register.
searchLines:
    cmp byte [searchField + 1], 0
    je .done
    mov bp, matchInLine
    call walkLines
    jc .done
    mov [topLine], bx
    mov word [columnOffset], 0
.done:
    ret

; matchInLine: the match routine of the search. BX = line k, CX = the start byte; out CF
; clear and AX = the first position from there where the search string stands, or CF set.
; Only the bytes before the line's first CR are searched. Uses AX, CX, SI, DI; keeps BX, DX.
matchInLine:
    push dx
    push cx
    call bytesBeforeCr          ; SI = the line's start
    xchg ax, dx                 ; DX = the searchable bytes
    pop cx                      ; CX = the candidate position
.candidate:
    cmp cx, dx
    jae .none
    mov di, si
    add di, cx
    mov al, [di]
    call upperCase
    cmp al, [searchField + 1]
    jne .next
    ; A search never stops at the first character of a hotkey definition's target, so a
    ; hotkey does not find its own definition.
    cmp di, textStart + 4
    jb .fits
    cmp byte [di - 4], '~'
    jne .fits
    cmp byte [di - 3], '='
    jne .fits
    cmp byte [di - 1], '"'
    je .next
.fits:
    mov ax, dx
    sub ax, cx
    cmp ax, [searchLength]
    jb .none                    ; runs into the CR: no later candidate fits either
    push cx
    push si
    lea si, [di + 1]
    mov di, searchField + 2
    mov cx, [searchLength]
    dec cx
    jle .match
.compare:
    lodsb
    call upperCase
    scasb
    jne .differs
    loop .compare
.match:
    pop si
    pop ax
    pop dx
    clc
    ret
.differs:
    pop si
    pop cx
.next:
    inc cx
    jmp .candidate
.none:
    pop dx
    stc
    ret
