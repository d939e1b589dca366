// The text console before graphics start and after they end.
#pragma once

void clrscr(void);
