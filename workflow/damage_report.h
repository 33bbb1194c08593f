// The report record and the field table: the order of the fifteen fields,
// their prompts on the entry form and their labels on paper.
#pragma once

#include <array>
#include <string_view>

#include "services/text.h"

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

struct ReportField {
  Text DamageReport::*value;
  std::string_view screen_prompt;
  std::string_view print_label;
};

inline constexpr std::size_t report_field_count = 15;

// In entry and print order.
extern const std::array<ReportField, report_field_count> report_fields;

// Where the page's groups begin in that order: the delivery's facts from
// the vendor's name to the amount damaged, then the comments, then the two
// recipients of the copies.
inline constexpr std::size_t comments_field = 12;
inline constexpr std::size_t first_copy_to_field = 13;
inline constexpr std::size_t second_copy_to_field = 14;

}  // namespace qrv
