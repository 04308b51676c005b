; The 80 x 25 text screen: the two primitives through the current output path, the window
; operations and the bars, which always use the BIOS.

; setCursor: DH = row, DL = column. Through the BIOS it moves the visible cursor; the direct
; path only records the cell's offset. Uses AX; keeps every other register.
setCursor:
    cmp byte [outputPath], outputBios
    je placeHardwareCursor
    mov al, screenColumns
    mul dh
    add al, dl
    adc ah, 0
    shl ax, 1
    mov [directCellOffset], ax
    ret

; placeHardwareCursor: DH = row, DL = column, always through the BIOS. Uses AX.
placeHardwareCursor:
    push bx
    mov ah, 0x02
    xor bh, bh
    int 0x10
    pop bx
    ret

; writeCell: AL = character, BL = attribute, written at the addressed cell; the cursor does
; not move. Uses AX; keeps every other register.
writeCell:
    push cx
    cmp byte [outputPath], 0
    jne .direct
    push bx
    mov ah, 0x09
    xor bh, bh
    mov cx, 1
    int 0x10
    pop bx
    pop cx
    ret
; The store waits for the start of a retrace, so that the adapter's snow stays off the screen.
.direct:
    push dx
    push di
    push es
    mov cl, al
    mov ch, bl
    mov dx, [crtStatusPort]
.leaveRetrace:
    in al, dx
    test al, 1
    jnz .leaveRetrace
    cli
.awaitRetrace:
    in al, dx
    test al, 1
    jz .awaitRetrace
    mov es, [videoSegment]
    mov di, [directCellOffset]
    mov [es:di], cx
    sti
    pop es
    pop di
    pop dx
    pop cx
    ret

; clearTextWindow: blanks rows 1 to 23 with textAttribute, then draws the title bar.
; Uses AX, BX, CX, DX, SI.
clearTextWindow:
    mov ax, 0x0700
    call scrollTextWindow
    jmp drawTitleBar

; scrollTextWindowUp, scrollTextWindowDown: rows 1 to 23 one row up or down, the row that
; comes in filled with textAttribute. Use AX, BX, CX, DX.
scrollTextWindowUp:
    mov ax, 0x0601
    jmp short scrollTextWindow
scrollTextWindowDown:
    mov ax, 0x0701
scrollTextWindow:
    mov bh, [textAttribute]
    mov cx, 0x0100
    mov dx, 0x174F
    int 0x10
    ret

; drawTitleBar: the 80 TitleBar bytes on row 0. Uses AX, BX, CX, DX, SI.
drawTitleBar:
    mov si, titleBar
    xor dx, dx
    jmp short drawBar

; updateStatus: the row and column numbers into the status bar when showPosition is on,
; then drawStatusBar. Uses AX, BX, CX, DX, SI, DI.
updateStatus:
    cmp byte [showPosition], 0
    je drawStatusBar
    mov ax, [topLine]
    inc ax
    mov di, statusBar + statusRowDigits + 3
    mov cx, 4
    call writeDigits
    mov ax, [columnOffset]
    inc ax
    mov di, statusBar + statusColumnDigits + 2
    mov cx, 3
    call writeDigits

; drawStatusBar: the 80 StatusBar bytes on row 24, after the visible cursor is put on row
; 23. Uses AX, BX, CX, DX, SI.
drawStatusBar:
    mov dx, 0x1700
    call placeHardwareCursor
    mov si, statusBar
    mov dx, 0x1800
drawBar:
    mov cx, statusWidth
; drawCells: CX cells from SI on row DH from column DL, in the bars' attribute.
; Uses AX, BX, CX, DX, SI.
drawCells:
    mov bl, barAttribute
.cell:
    call setCursor
    lodsb
    call writeCell
    inc dx
    loop .cell
    ret

; writeDigits: the last CX decimal digits of AX (unsigned), units at DI, going left.
; Uses AX, BX, CX, DX, DI.
writeDigits:
    mov bx, 10
.digit:
    xor dx, dx
    div bx
    add dl, '0'
    mov [di], dl
    dec di
    loop .digit
    ret
