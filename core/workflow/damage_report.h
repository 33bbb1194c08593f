// The report record, and what the field table (workflow/field_table.h)
// says of each of its fields.
#pragma once

#include <string_view>

#include "contract/text.h"

namespace qrv {

struct DamageReport {
  Text damage_kind;
  Text vendor_name;
  Text vendor_number;
  Text purchase_order_number;
  Text receipt_number;
  Text invoice_number;
  Text carrier_name;
  Text trailer_number;
  Text pro_number;
  Text date_received;
  Text product_description;
  Text item_code;
  Text amount_damaged;
  Text comments;
  Text first_copy_to;
  Text second_copy_to;
};

// Where in the report a field's value is kept.
using TextMember = Text DamageReport::*;

// A field of the form: where its value is kept, its prompt on the entry
// form, its label on paper, and the empty lines before its line on the
// page.
struct ReportField {
  TextMember value;
  std::string_view screen_prompt;
  std::string_view print_label;
  int empty_lines_before;
};

}  // namespace qrv
