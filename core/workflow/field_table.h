// The field table: the form's fields in entry and print order, each with
// its prompt on the entry form, its label on paper and the empty lines
// before it on the page. The one description of the form: the entry form,
// the page, the tests and (through the build's list of the fields) the
// scripts all take the fields from here.
//
// To add a field: a Text member in DamageReport, then its row here in its
// place. The page stays one sheet: give the new row's line and its empty
// lines from the rows after it or from the page's foot (the static_assert
// below says when they do not add up). Then what shows the whole form as
// it is: the expected screen and page of the whole-run tests, the README's
// screens (scripts/update-readme writes them), the package's own test of
// a whole report (debian/tests/whole-report, which has no build to read
// the table from), and the sentences that count or name the fields (the
// README, the manual page, the package's description).
#pragma once

#include <array>
#include <cstddef>

#include "contract/printer.h"
#include "workflow/damage_report.h"

namespace qrv {

// clang-format off
inline constexpr std::array report_fields = std::to_array<ReportField>({
    {&DamageReport::vendor_name,           "  Vendor Name           :  ", "     Vendor Name         : ", 4},
    {&DamageReport::vendor_number,         "  Vendor #              :  ", "     Vendor #            : ", 1},
    {&DamageReport::purchase_order_number, "  Purchase Order #      :  ", "     Purchase Order #    : ", 1},
    {&DamageReport::receipt_number,        "  Receipt #             :  ", "     Receipt #           : ", 1},
    {&DamageReport::invoice_number,        "  Invoice #             :  ", "     Invoice #           : ", 1},
    {&DamageReport::carrier_name,          "  Carrier Name          :  ", "     Carrier Name        : ", 1},
    {&DamageReport::trailer_number,        "  Trailer #             :  ", "     Trailer #           : ", 1},
    {&DamageReport::pro_number,            "  Pro Number            :  ", "     Pro #               : ", 1},
    {&DamageReport::date_received,         "  Date Received         :  ", "     Date Received       : ", 1},
    {&DamageReport::product_description,   "  Product Description   :  ", "     Product Description : ", 1},
    {&DamageReport::item_code,             "  Item Code #           :  ", "     Item Code #         : ", 1},
    {&DamageReport::amount_damaged,        "  Amount Damaged        :  ", "     Amount Damaged      : ", 1},
    {&DamageReport::comments,              "  Comments              :  ", "     Comments            : ", 2},
    {&DamageReport::first_copy_to,         "  1st Copy To           :  ", "  cc:  ",                     8},
    {&DamageReport::second_copy_to,        "  2nd Copy To           :  ", "       ",                     0},
});
// clang-format on

inline constexpr std::size_t report_field_count = report_fields.size();

// The page around the fields: the lines written above the first field's
// empty lines (rules, title, date and time) and the empty lines below the
// last field.
inline constexpr int page_heading_lines = 15;
inline constexpr int page_foot_lines = 11;

// The page line (from 1) that the field kept in `value` is printed on,
// where no value runs past its line.
constexpr int field_page_line(TextMember value) {
  int line = page_heading_lines;
  for (const ReportField& field : report_fields) {
    line += field.empty_lines_before + 1;
    if (field.value == value) break;
  }
  return line;
}

static_assert(field_page_line(report_fields.back().value) + page_foot_lines == page_lines,
              "the page no longer fills one sheet");

}  // namespace qrv
