/*
 * Plays the run as an endless loop: the opening screen once, then menu, form, printing and
 * question in turn. One DamageReport serves every round, its fields overwritten each time. No step
 * returns a wish to stop: the loop is left only by an exception, such as the one end_run throws.
 */
#include "contract/colors.h"
#include "contract/console.h"
#include "contract/endings.h"
#include "workflow/maker_address.h"
#include "workflow/workflow.h"

namespace qrv {

void run_workflow() {
  DamageReport report;
  show_opening_screen();
  for (;;) {
    choose_damage_kind(report);
    enter_report(report);
    print_report(report);
    ask_another();
  }
}

void show_opening_screen() {
  clear_screen();
  set_color(colors::light_cyan);
  print_line("Another Fine Product From:    Zentorra");
  print_line(Text(33, ' ') + maker_address_line_1() + Text(8, ' '));
  print_line(Text(30, ' ') + maker_address_line_2());
  play_tones("aca");
  print_line(Text(6, ' '));
  set_color(colors::cyan);
  print_line(Text(70, '='));
  set_color(colors::bright_white);
  print_line();
  print_line(Text(23, ' ') + "** Quorvane **" + Text(4, ' '));
  print_line(Text(28, ' '));
  set_color(colors::light_blue);
  print_line(Text(25, ' ') + "By: Zentorra");
  set_color(colors::cyan);
  print_line();
  print_line(Text(70, '='));
  set_color(colors::light_green);
  print_line();
  print_text(" Today's date is    :  ");
  // Comes before the time: date_text keeps its clock reading, and time_text below shows that same
  // one.
  print_line(date_text());
  print_line();
  print_text(" The current time is:  ");
  print_line(time_text());
  print_line();
}

void choose_damage_kind(DamageReport& report) {
  for (;;) {
    print_line();
    print_line(" Please select type of damage ");
    set_color(colors::light_cyan);
    print_line();
    print_line(" (1) Visible Damage");
    print_line(" (2) Concealed Damage");
    print_line(" (Q) Quit            ");
    print_line();
    report.damage_kind = read_line(" ");
    if (report.damage_kind == "1") {
      report.damage_kind = "VISIBLE";
      return;
    }
    if (report.damage_kind == "2") {
      report.damage_kind = "CONCEALED";
      return;
    }
    if (report.damage_kind == "q" || report.damage_kind == "Q") end_run();
    // Any other text is kept as the kind, so "water" heads the page "WATER DAMAGE REPORT"; an
    // empty answer shows the menu again.
    if (!report.damage_kind.empty()) return;
  }
}

void ask_another() {
  clear_screen();
  print_line();
  set_color(colors::light_magenta);
  print_line();
  const Text answer = read_line("  Would you like to create another report? ");
  if (to_lower(answer) == "n" || to_upper(answer) == "N") end_run();
  if (to_lower(answer) == "y" || to_upper(answer) == "Y") return;
  // Any other answer, even an empty one, also leads to another report; only the next menu's first
  // lines differ, bright white instead of light magenta.
  set_color(colors::bright_white);
}

}  // namespace qrv
