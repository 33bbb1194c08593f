// The field table: the form's fifteen fields in entry and print order, each
// with its prompt on the entry form, its label on paper and the empty lines
// before it on the page. The one description of the form: the entry form,
// the page and the tests all take the fields from here.
#pragma once

#include <array>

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

}  // namespace qrv
