#pragma once

#include "data/dbTypes.h"

#include <array>
#include <string>

// The rights of the back office: 19 of them, one bit each in Employee.permission.

inline constexpr int permissionCount = 19;

// permissionBits[i] = 1 << i. A rights value holds right i when value & permissionBits[i] != 0.
inline constexpr std::array<int4, permissionCount> permissionBits = [] {
    std::array<int4, permissionCount> bits {};
    for (int i = 0; i < permissionCount; ++i)
        bits[i] = int4(1) << i;
    return bits;
}();

// Every right: bits 0 to 18.
inline constexpr int4 allPermissions = 0x7FFFF;

struct PermissionRight {
    // The item of the employee window's rights list.
    const char* caption;
    // The object name of the settings hub's action or button that the right enables.
    const char* hubControl;
};

// Right i, in bit order.
inline constexpr std::array<PermissionRight, permissionCount> permissionRights { {
    { "會員", "memberAction" },
    { "服務", "serviceAction" },
    { "員工", "employeeAction" },
    { "貨品", "productButton" },
    { "套票贈送", "packagetAction" },
    { "購買套票", "packageBuyAction" },
    { "使用套票", "packageUseAction" },
    { "單次消費", "saleAction" },
    { "銷售貨品", "saleProductAction" },
    { "享用優惠", "discountUseAction" },
    { "美容貨品", "beautyButton" },
    { "優惠", "discountAction" },
    { "付款方式", "paymentButton" },
    { "報表", "reportButton" },
    { "資料庫備份", "backupAction" },
    { "供應商", "supplierButton" },
    { "採購管理", "poButton" },
    { "列印設定", "printBackButton" },
    { "系統設定", "systemButton" },
} };

// Whether some employee has a password; without one nobody is asked to log in.
bool anyEmployeePassword();

// The rights a login gives: the permission (bits 0 to 18) of an employee whose id equals `id`
// exactly as typed and whose stored digest matches `password`; 0 when none does.
int4 loginPermission(const std::string& id, const std::string& password);
