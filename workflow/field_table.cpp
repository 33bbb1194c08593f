#include "workflow/damage_report.h"

namespace qrv {

// clang-format off
const std::array<ReportField, report_field_count> report_fields = {{
    {&DamageReport::vendor_name,           "  Vendor Name           :  ", "     Vendor Name         : "},
    {&DamageReport::vendor_number,         "  Vendor #              :  ", "     Vendor #            : "},
    {&DamageReport::purchase_order_number, "  Purchase Order #      :  ", "     Purchase Order #    : "},
    {&DamageReport::receipt_number,        "  Receipt #             :  ", "     Receipt #           : "},
    {&DamageReport::invoice_number,        "  Invoice #             :  ", "     Invoice #           : "},
    {&DamageReport::carrier_name,          "  Carrier Name          :  ", "     Carrier Name        : "},
    {&DamageReport::trailer_number,        "  Trailer #             :  ", "     Trailer #           : "},
    {&DamageReport::pro_number,            "  Pro Number            :  ", "     Pro #               : "},
    {&DamageReport::date_received,         "  Date Received         :  ", "     Date Received       : "},
    {&DamageReport::product_description,   "  Product Description   :  ", "     Product Description : "},
    {&DamageReport::item_code,             "  Item Code #           :  ", "     Item Code #         : "},
    {&DamageReport::amount_damaged,        "  Amount Damaged        :  ", "     Amount Damaged      : "},
    {&DamageReport::comments,              "  Comments              :  ", "     Comments            : "},
    {&DamageReport::first_copy_to,         "  1st Copy To           :  ", "  cc:  "},
    {&DamageReport::second_copy_to,        "  2nd Copy To           :  ", "       "},
}};
// clang-format on

}  // namespace qrv
