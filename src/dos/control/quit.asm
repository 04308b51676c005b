; quitViewer (Esc, Q, a quit request, Esc answering a pause): blanks the status row, puts
; the cursor on row 23 and ends the program with exit code 0. Never returns.
quitViewer:
    mov ax, 0x0700
    mov bh, exitStatusAttribute
    mov cx, 0x1800
    mov dx, 0x184F
    int 0x10
    mov dx, 0x1700
    call setCursor
    cmp byte [mouseDriver], 0
    je .end
    mov ax, 0x0001              ; show the mouse cursor again
    int 0x33
.end:
    mov ax, 0x4C00
    int 0x21
