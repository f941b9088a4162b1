; A PIC16F84A that toggles port B: a program to try an upload with.
; Assembled with gputils: gpasm -q -o blink-pic16.hex blink-pic16.asm
        processor 16f84a
        include <p16f84a.inc>
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF
        org 0
start:  bsf STATUS, RP0
        clrf TRISB
        bcf STATUS, RP0
        movlw 0x55
loop:   movwf PORTB
        xorlw 0xFF
        goto loop
        end
