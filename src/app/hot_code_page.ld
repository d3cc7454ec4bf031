/* The code every typed character runs, which the compiler has marked hot,
   starts a page of its own, so that a character fetches its code from one
   page rather than from two it happens to straddle. Added to the linker's
   own layout, not in place of it. */
SECTIONS
{
  .text.hot ALIGN(4096) : { *(.text.hot .text.hot.*) }
}
INSERT BEFORE .text;
