// The report workflow: the opening screen, then menu, entry form, printed
// report and another-report question until the clerk quits.
#pragma once

#include "workflow/damage_report.h"

namespace qrv {

// The whole run; it ends through end_run, the failure report or the break.
[[noreturn]] void run_workflow();

void show_opening_screen();
// The damage-kind menu until a kind is chosen (or Quit ends the run).
void choose_damage_kind(DamageReport& report);
// The form: fills every field of `report`, in the field table's order.
void enter_report(DamageReport& report);
// The working notice and two copies of the page on the printer.
void print_report(const DamageReport& report);
// Returns for another report; "n" ends the run.
void ask_another();

}  // namespace qrv
