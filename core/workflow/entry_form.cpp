/*
 * Draws the form's heading, then reads the fields one by one into the report.
 */
#include "contract/colors.h"
#include "contract/console.h"
#include "workflow/field_table.h"
#include "workflow/workflow.h"

namespace qrv {

void enter_report(DamageReport& report) {
  clear_screen();
  set_color(colors::light_grey);
  print_line(Text(25, ' ') + "Quorvane" + Text(4, ' '));
  print_line();
  set_color(colors::light_green);
  print_line();
  print_line();
  for (const ReportField& field : report_fields) {
    // With true the print position stays on the typed line and the print_line below ends it; false
    // would leave an empty line between prompts.
    report.*field.value = read_line(Text(field.screen_prompt), true);
    print_line();
  }
}

}  // namespace qrv
