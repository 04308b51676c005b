; The viewer's entry and its main loop: five continuation points, passed in this order.
; A handler or a drawing that leaves for one of them jumps to it from any depth; each point
; puts SP back at loopStack, so nothing of the way there stays on the stack.

; main (startViewer): called by the start-up code with DS = ES = SS = CS, the prefix's
; segment. Never returns: the program ends through DOS.
main:
    cld
    mov ah, 0x0F                ; read the video mode
    int 0x10
    cmp al, monochromeTextMode
    je .textMode
    mov word [videoSegment], colourVideoSegment
    mov word [crtStatusPort], colourCrtStatusPort
    cmp al, greyTextMode
    je .textMode
    cmp al, colourTextMode
    je .textMode
    mov ah, 0x09
    mov dx, wrongVideoModeMessage
    int 0x21
    int 0x20
.textMode:
    ; A screen of more than 25 rows (43 or 50 lines) is set back to the 25 rows of the same
    ; mode before anything is drawn; AL still holds the mode.
    mov bx, biosDataSegment
    mov es, bx
    cmp byte [es:biosRowsField], rowsOfTwentyFive
    push ds
    pop es
    jbe .twentyFiveRows
    xor ah, ah                  ; set the video mode
    int 0x10
.twentyFiveRows:
    ; A mouse cursor that an earlier program left shown would stand over the text as it is
    ; redrawn: with a driver there (the INT 33h vector set, and not to a lone IRET), it is
    ; hidden now and shown again as the viewer quits.
    xor bx, bx
    mov es, bx
    les bx, [es:mouseVector]
    mov ax, es
    or ax, bx
    jz .noMouse
    cmp byte [es:bx], iretOpcode
    je .noMouse
    inc byte [mouseDriver]
    mov ax, 0x0002              ; hide the cursor
    int 0x33
.noMouse:
    push ds
    pop es
    xor ax, ax
    mov [topLine], ax
    ; the first restart is no departure: guardWatching is still 0

; restartPoint: apply the leading colour code again, then the full redisplay.
restartPoint:
    mov al, departRestart
    db 0x3D                     ; cmp ax, imm16: passes over the next instruction
; fullRedisplayPoint: clear the text window, draw the title bar and the page.
fullRedisplayPoint:
    mov al, departFullRedisplay
    mov sp, loopStack
    mov byte [inLineScroll], 0
    ; A departure taken while the loop draws a page or checks the flags is shown to the
    ; repetition guard; one taken by a key's handler is not.
    cmp byte [guardWatching], 0
    je .goOn
    push ax
    call depart
    pop ax
.goOn:
    mov byte [guardWatching], 1
    cmp al, departRestart
    jne .fullRedisplay
    call applyLeadingColourCode
.fullRedisplay:
    call clearTextWindow
    call renderPage

; statusUpdatePoint: write the row and column numbers, draw the status bar.
statusUpdatePoint:
    mov sp, loopStack
    call updateStatus

; flagsCheckPoint (checkFlags): a pending quit, label or motion, in that order.
flagsCheckPoint:
    mov sp, loopStack
    mov byte [guardWatching], 1
    mov byte [inLineScroll], 0
    cmp byte [quitRequested], 0
    jne quitViewer
    mov al, [pendingLabel]
    test al, al
    jz .motion
    xor ah, ah
    mov [pendingLabel], ah
    mov [pendingMotion], ah
    jmp jumpToLabel
.motion:
    mov al, [pendingMotion]
    cmp al, motionForward
    je .autoScroll
    cmp al, motionBackward
    je .autoScroll
    cmp al, motionGoToTop
    jne keyReadPoint
    mov byte [pendingMotion], motionNone
    jmp goToTop
.autoScroll:
    jmp autoScroll

; keyReadPoint (readAndDispatchKey): read and translate a key and run its handler with
; the key's argument in AL (the label digit, or the hotkey slot).
keyReadPoint:
    mov sp, loopStack
    mov byte [guardWatching], 0
    mov byte [inLineScroll], 0
    call guardKeyRead
    call readKey
    ; Up keeps hidden text hidden, so a page that ended hidden draws its incoming line hidden.
    cmp bl, dispatchUp
    je .locked
    mov byte [outputHidden], 0
.locked:
    cmp byte [keysLocked], 0
    je .dispatch
    cmp bl, dispatchLabelJump
    je .dispatch
    cmp bl, dispatchEsc
    jne keyReadPoint
.dispatch:
    xor bh, bh
    shl bx, 1
    jmp [dispatchTable + bx]

; applyLeadingColourCode: a colour code standing at the very start of the text sets
; textAttribute. Uses AX, CX, SI.
applyLeadingColourCode:
    cmp word [textLength], 3
    jb .done
    cmp byte [textStart], '~'
    jne .done
    mov si, textStart + 1
    jmp parseColourCode
.done:
    ret

; 1 from the page drawing to the key read: departures then go through the guard.
guardWatching:
    db 0
; 1 while "~/D" or "~/U" scrolls: a line it brings in that scrolls again departs.
inLineScroll:
    db 0
; 1 when a mouse driver was found at start: its cursor is hidden until the viewer quits.
mouseDriver:
    db 0
