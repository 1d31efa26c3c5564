/* Locals and parameters in each storage SDCC 4.2 gives them: one register,
   several registers, data, idata, xdata, bit, and, compiled with
   --stack-auto (__SDCC_STACK_AUTO), the stack. Each function stops at its line
   marked "stop", where its locals hold what it computed; the values are
   the test's (sdcc_watches_test.cpp). Every name is unique in the program,
   so that a watch of a bare name means one variable. */
#include <8051.h>
unsigned char dout;
long lout;

unsigned char one(unsigned char one_p)
{
    unsigned char one_c = one_p * 3 + 1;
    P1 = one_c + one_p; /* stop */
    return one_c;
}

long several(long sev_q)
{
    long sev_l = sev_q * 5 + 7;
    P1 = (unsigned char)(sev_l >> 8) + (unsigned char)sev_q; /* stop */
    return sev_l;
}

#ifndef __SDCC_STACK_AUTO
unsigned char mem(unsigned char mem_m)
{
    volatile __data unsigned char mem_d = mem_m + 2;
    volatile __idata unsigned char mem_i = mem_m + 4;
    volatile __xdata unsigned char mem_x = mem_m + 6;
    volatile __bit mem_b = mem_m & 1;
    P1 = mem_d + mem_i + mem_x + mem_b; /* stop */
    return mem_d;
}
#endif

unsigned char params(unsigned char par_a, unsigned char par_b, unsigned char par_c)
{
    unsigned char par_s = par_a + par_b + par_c;
    unsigned char par_t = par_s ^ par_a;
    P1 = par_s + par_t + par_a + par_b + par_c; /* stop */
    return par_s;
}

void main(void)
{
    unsigned char main_c = one(5);
    dout = main_c; /* stop */
    lout = several(9) + main_c;
#ifndef __SDCC_STACK_AUTO
    dout = mem(3);
#endif
    dout += params(1, 2, 3);
    P1 = dout;
    for (;;)
        ;
}
