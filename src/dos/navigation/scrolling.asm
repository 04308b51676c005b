; Moving the view: by one line with one BIOS scroll and one line drawn, by a page, sideways
; by 20 columns, to the top and to the end.

; clampTopLine: topLine into 0 to entryCount - 24, or 0 when the text has fewer than 23
; lines. Uses AX.
clampTopLine:
    mov ax, [topLine]
    test ax, ax
    jl .top
    cmp word [entryCount], pageLines
    jle .top
    call lastPageTop
    cmp [topLine], ax
    jle .done
    mov [topLine], ax
    ret
.top:
    mov word [topLine], 0
.done:
    ret

; lastPageTop: out AX = entryCount - 24, the top line with the last line on row 23.
lastPageTop:
    mov ax, [entryCount]
    sub ax, pageLines + 1
    ret

; scrollForwardOneLine: one line forward when the last line is not yet on row 23: one BIOS
; scroll and the incoming line drawn on row 23 with its markup. Returns, unless that line
; leaves the page; the status bar is not updated. Uses every register but BP.
scrollForwardOneLine:
    cmp word [entryCount], pageLines
    jle noScroll
    call lastPageTop
    cmp [topLine], ax
    jge noScroll
    inc word [topLine]
    call scrollTextWindowUp
    mov bx, [topLine]
    add bx, pageLines - 1
    mov dx, textWindowBottom
; drawLineOnRow: line BX on row DX, with the offset rule of the page, so the incoming row
; shows the same columns as the rows around it.
drawLineOnRow:
    mov [renderRow], dx
    call lineStart
    call skipColumnOffset
    jnc renderLine
noScroll:
    ret

; scrollBackOneLine: one line back when topLine is above 0, the incoming line drawn on row 1.
; Returns, unless that line leaves the page. Uses every register but BP.
scrollBackOneLine:
    cmp word [topLine], 0
    jle noScroll
    dec word [topLine]
    call scrollTextWindowDown
    mov bx, [topLine]
    mov dx, textWindowTop
    jmp short drawLineOnRow

; goToTop (Home, a pending go-to-top, "~/T", after a command): line 0 at the first column,
; from the restart. Never returns.
goToTop:
    xor ax, ax
    mov [columnOffset], ax
    mov [topLine], ax
    jmp restartPoint

; The navigation keys' handlers; none returns.
columnsLeft:
    mov ax, [columnOffset]
    sub ax, sidewaysStep
    jns setColumnOffset
    xor ax, ax
    jmp short setColumnOffset

; The limit is compared without sign, so an offset that a label jump left far out in a long
; line comes back to the limit instead of wrapping to a negative offset.
columnsRight:
    mov ax, [columnOffset]
    add ax, sidewaysStep
    cmp ax, sidewaysLimit
    jb setColumnOffset
    mov ax, sidewaysLimit
setColumnOffset:
    mov [columnOffset], ax
    jmp fullRedisplayPoint

goToEnd:
    mov word [columnOffset], 0
    call lastPageTop
    jmp short setTopLine

pageBack:
    mov ax, [topLine]
    test ax, ax
    jz flagsCheckPoint
    sub ax, pageLines
    jmp short setTopLine

pageForward:
    mov ax, [topLine]
    add ax, pageLines
setTopLine:
    mov [topLine], ax
    call clampTopLine
    jmp fullRedisplayPoint

lineForward:
    call scrollForwardOneLine
    jmp statusUpdatePoint

lineBack:
    cmp word [topLine], 0
    je flagsCheckPoint
    call scrollBackOneLine
    jmp statusUpdatePoint
