; "~/" and a letter: commands that a document gives its viewer as the line holding them is
; drawn.

; runEmbeddedCommand: SI at the '/' of "~/". Returns SI where the line goes on, in the same
; column; or leaves the page for a continuation point, or ends the program. Uses AX, BX, CX,
; DX, DI; keeps BP.
runEmbeddedCommand:
    inc si                      ; the '/'
    lodsb                       ; the letter, whatever it is
    mov bx, flagCommands
.flag:
    cmp al, [bx]
    je .setFlag
    add bx, 3
    cmp bx, flagCommandsEnd
    jb .flag
    cmp al, 'U'
    je .up
    cmp al, 'D'
    je .down
    cmp al, 'T'
    je .top
    cmp al, 'W'
    je waitForKey
    cmp al, 'X'
    je .run
    cmp al, 'H'
    je .title
    cmp al, 'F'
    je .status
    cmp al, '{'
    je searchForText
    cmp al, '0'
    jb .done
    cmp al, '9'
    ja .done
    mov [pendingLabel], al
.done:
    ret
.setFlag:
    mov ax, [bx + 1]            ; the flag's address, then its value
    mov bl, al
    mov bh, pendingMotion >> 8
    mov [bx], ah
    ret
; Whatever the scroll does, the drawing that holds the command is abandoned: the stack is
; given back first, so lines that scroll each other on take no stack. A scroll asked for by
; a line that a scroll brought in is a departure no key read separates: it passes the guard,
; so lines that scroll each other back and forth let the reader out.
.up:
    mov al, departLineBack
    mov bx, scrollBackOneLine
    jmp short .lineScroll
.down:
    mov al, departLineForward
    mov bx, scrollForwardOneLine
.lineScroll:
    mov sp, loopStack
    cmp byte [inLineScroll], 0
    je .scroll
    push bx
    call depart
    pop bx
.scroll:
    mov byte [inLineScroll], 1
    call bx
    jmp fullRedisplayPoint
.run:
    call runCommand
    jc quitViewer               ; Esc answered a command the document runs again and again
.top:
    jmp goToTop
.title:
    mov di, titleBar
    mov cx, titleWidth + 1      ; the 80 shown cells and the byte after them
    call setBarText
    jne .done
    mov bx, drawTitleBar
    jmp .drawBar
.status:
    mov di, statusBar
    mov cx, statusHelpEnd + 1   ; the row and column fields are not blanked
    call setBarText
    jne .done
    mov bx, drawStatusBar
.drawBar:
    push si                     ; the line goes on after the text
    call bx
    pop si
    ret

; The commands that only set a flag: the letter, the low byte of the flag's address (all of
; them lie in one page of 256 bytes), the value.
flagCommands:
    db 'S', pendingMotion & 0xFF, motionForward
    db 'B', pendingMotion & 0xFF, motionBackward
    db 'Z', pendingMotion & 0xFF, motionGoToTop
    db 'Q', quitRequested & 0xFF, 0xFF
    db 'O', outputHidden & 0xFF, 0xFF
    db 'N', outputHidden & 0xFF, 0
    db 'P', keysLocked & 0xFF, 1
    db 'R', keysLocked & 0xFF, 0
flagCommandsEnd:
%if (pendingMotion >> 8) != (keysLocked >> 8) || (quitRequested >> 8) != (outputHidden >> 8) || (pendingMotion >> 8) != (quitRequested >> 8)
    %error "the flags of the embedded commands no longer share one page"
%endif

; setBarText ("~/H", "~/F"): DI = the bar, CX = the cells blanked first. Without a '{' the
; byte after the letter is dropped and the bar waits for its next drawing. Out ZF set when a
; text was stored (at most 80 bytes) and the bar is to be drawn. Uses AX, BX, CX, DX, DI.
setBarText:
    push di
    mov al, ' '
    rep stosb
    pop di
    lodsb
    cmp al, '{'
    jne .done
    mov cx, statusWidth
    xor bl, bl
    call takeTextInBraces
    cmp al, al
.done:
    ret

; waitForKey ("~/W"): keys typed before the pause are thrown away; the key that ends it
; passes no translation and no lock, and only Esc does anything with it. Returns, or quits.
; Uses AX.
waitForKey:
    mov ah, 0x01                ; a key waiting?
    int 0x16
    jz .wait
    xor ah, ah
    int 0x16
    jmp waitForKey
.wait:
    xor ah, ah
    int 0x16
    call guardKeyboardWatched
    cmp al, keyEsc
    je quitViewer
    ret

; searchForText ("~/{"): the text becomes the search string, then the search starts from
; the line after the top line. Never returns.
searchForText:
    mov di, searchField + 1
    mov cx, searchCapacity      ; after 63 bytes the copy stops and reads no further
    mov bl, 1
    call takeTextInBraces
    ; Two NULs after the text, as far as the field reaches: position 63 is the terminator.
    xor al, al
    cmp di, searchField + 1 + searchCapacity
    ja .search
    stosb
    cmp di, searchField + 1 + searchCapacity
    ja .search
    stosb
.search:
    inc word [topLine]
    jmp startSearch
