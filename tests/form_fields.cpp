// Prints the form's fields as the field table has them, a line a field in
// entry order: its prompt on screen, its label on paper and the page line
// it is printed on, parted by tabs. The build writes this list next to the
// test program (form_fields.tsv), so that the scripts, the bench and the
// trials type and check as many fields as the form has, where it has them.
#include <iostream>

#include "workflow/field_table.h"

int main() {
  for (const qrv::ReportField& field : qrv::report_fields)
    std::cout << field.screen_prompt << '\t' << field.print_label << '\t' << qrv::field_page_line(field.value) << '\n';
  std::cout.flush();
  return std::cout ? 0 : 1;
}
