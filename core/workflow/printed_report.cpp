#include "contract/colors.h"
#include "contract/console.h"
#include "contract/printer.h"
#include "workflow/field_table.h"
#include "workflow/workflow.h"

namespace qrv {

namespace {

void print_empty_lines(int count) {
  for (int i = 0; i < count; ++i) printer_line();
}

void print_field(const ReportField& field, const DamageReport& report) {
  printer_text(Text(field.print_label));
  printer_line(report.*field.value);
}

// One page: its heading (the page_heading_lines of the field table), each
// field after its empty lines, and the empty lines at its foot. The kind,
// date and time are read as their lines go out.
void print_copy(const DamageReport& report) {
  const Text rule(72, '=');
  print_empty_lines(2);
  printer_line(rule);
  printer_line();
  printer_text(Text(25, ' '));
  printer_text(to_upper(report.damage_kind));
  printer_line(" DAMAGE REPORT");
  printer_line();
  printer_line(rule);
  printer_line(Text(24, ' ') + "By: Zentorra");
  printer_line(rule);
  print_empty_lines(3);
  printer_text("                         Report Date : ");
  printer_line(date_text());
  printer_line();
  printer_text("                         Report Time : ");
  printer_line(time_text());
  for (const ReportField& field : report_fields) {
    print_empty_lines(field.empty_lines_before);
    print_field(field, report);
  }
  print_empty_lines(page_foot_lines);
}

}  // namespace

void print_report(const DamageReport& report) {
  set_color(colors::light_red);
  print_line();
  print_line();
  print_line("      I am working........................");
  print_copy(report);
  print_copy(report);
}

}  // namespace qrv
