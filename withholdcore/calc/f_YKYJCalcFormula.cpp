// The per-item tax formulas.
namespace withholdcore {
}
