/* The peer for the memory, time and output figures: a minimal ncurses
   program that draws the same session as qrv100 (opening screen, menu, form
   with the typed values, working notice, question) in the same colours, and
   nothing more: no printer, no sound, no editing keys but Backspace. Like
   qrv100 it draws the maker's three lines as a frame of their own, where
   qrv100 plays its notes. Built with LOADS_LOCALE, it loads the locale
   first, as ncurses programs usually do; qrv100 does not where the locale's
   name says the encoding. */
#include <curses.h>
#include <locale.h>
#include <string.h>
#include <time.h>

/* Numbering starts at 1 because curses keeps pair 0 for the terminal's default colours. */
enum { GREY = 1, CYAN, LIGHT_CYAN, WHITE, LIGHT_BLUE, LIGHT_GREEN, LIGHT_RED, LIGHT_MAGENTA };

/* Bold is what tells LIGHT_CYAN from CYAN and WHITE from GREY, since their pairs hold the same
   colours. attrset replaces the attributes, so bold from an earlier call does not linger. */
static void color(int pair) { attrset(COLOR_PAIR(pair) | (pair == GREY || pair == CYAN ? 0 : A_BOLD)); }

static void line(const char* text) { printw("%s\n", text); }

/* Reads printable ASCII until Enter and keeps at most size - 1 characters, 255 for the 256-byte
   buffer in main. Further ones are neither stored nor echoed. Enter is not echoed either, so the
   caller moves to the next line. */
static void read_line(char* value, int size) {
  int length = 0;
  for (;;) {
    refresh();
    const int key = getch();
    if (key == '\r' || key == '\n' || key == KEY_ENTER) break;
    /* Terminals send Backspace as any of these three codes. On an empty value it does nothing, so
       the prompt is not eaten. */
    if ((key == KEY_BACKSPACE || key == 127 || key == 8) && length > 0) {
      --length;
      /* Steps back, blanks the character, and steps back again, as \b alone only moves the cursor. */
      addstr("\b \b");
    } else if (key >= 32 && key < 127 && length < size - 1) {
      value[length++] = (char)key;
      addch((chtype)key);
    }
  }
  value[length] = '\0';
}

int main(void) {
  /* The form's prompts, each a string and a comma, which bench/run-bench
     writes from the build's list of the form's fields. */
  static const char* prompts[] = {
#include "form_prompts.h"
  };
  char value[256];
  char stamp[64];
  const time_t now = time(NULL);
#ifdef LOADS_LOCALE
  setlocale(LC_ALL, "");
#endif
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  scrollok(stdscr, TRUE);
  start_color();
  init_pair(GREY, COLOR_WHITE, COLOR_BLACK);
  init_pair(CYAN, COLOR_CYAN, COLOR_BLACK);
  init_pair(LIGHT_CYAN, COLOR_CYAN, COLOR_BLACK);
  init_pair(WHITE, COLOR_WHITE, COLOR_BLACK);
  init_pair(LIGHT_BLUE, COLOR_BLUE, COLOR_BLACK);
  init_pair(LIGHT_GREEN, COLOR_GREEN, COLOR_BLACK);
  init_pair(LIGHT_RED, COLOR_RED, COLOR_BLACK);
  init_pair(LIGHT_MAGENTA, COLOR_MAGENTA, COLOR_BLACK);

  color(LIGHT_CYAN);
  line("Another Fine Product From:    Zentorra");
  line("                                 1450 Harbor Point Drive        ");
  line("                              Port Ellison, Oregon 97355");
  refresh();
  line("      ");
  color(CYAN);
  line("======================================================================");
  color(WHITE);
  line("");
  line("                       ** Quorvane **    ");
  line("                            ");
  color(LIGHT_BLUE);
  line("                         By: Zentorra");
  color(CYAN);
  line("");
  line("======================================================================");
  color(LIGHT_GREEN);
  line("");
  strftime(stamp, sizeof stamp, " Today's date is    :  %m-%d-%Y", localtime(&now));
  line(stamp);
  line("");
  strftime(stamp, sizeof stamp, " The current time is:  %H:%M:%S", localtime(&now));
  line(stamp);
  line("");
  line("");
  line(" Please select type of damage ");
  color(LIGHT_CYAN);
  line("");
  line(" (1) Visible Damage");
  line(" (2) Concealed Damage");
  line(" (Q) Quit            ");
  line("");
  addstr(" ");
  read_line(value, sizeof value);
  if (strcmp(value, "q") != 0 && strcmp(value, "Q") != 0) {
    erase();
    move(0, 0);
    color(GREY);
    line("                         Quorvane    ");
    line("");
    color(LIGHT_GREEN);
    line("");
    line("");
    for (size_t field = 0; field < sizeof prompts / sizeof prompts[0]; ++field) {
      addstr(prompts[field]);
      read_line(value, sizeof value);
      addstr("\n");
    }
    color(LIGHT_RED);
    line("");
    line("");
    line("      I am working........................");
    refresh();
    erase();
    move(0, 0);
    line("");
    color(LIGHT_MAGENTA);
    line("");
    addstr("  Would you like to create another report? ");
    read_line(value, sizeof value);
  }
  endwin();
  return 0;
}
