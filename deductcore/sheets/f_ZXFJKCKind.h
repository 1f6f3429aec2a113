#pragma once

namespace deductview {

// The six deduction kinds in the order of their view codes "08-01-00-00" .. "08-06-00-00".
enum class TZXFJKCKind { JXJY, ZFZJ, ZNJY, DBYL, ZFDK, SYLR };

}  // namespace deductview
