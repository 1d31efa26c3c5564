/* Three bit globals the program sets to 1, 0, 1 (see sdcc_watches_test.cpp).
   SDCC 4.2 places them in the bit segment and writes no linker record for
   them in the CDB file. */
#include <8051.h>
__bit gb;
__bit gb2;
__bit gb3;
volatile unsigned char out;

void main(void)
{
    gb = 1;
    gb2 = 0;
    gb3 = 1;
    out = gb + gb2 + gb3; /* stop */
    P1 = out;
    for (;;)
        ;
}
