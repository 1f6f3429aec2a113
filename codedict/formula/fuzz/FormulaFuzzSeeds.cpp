// Writes the seeds of formula_evaluator_fuzz: FormulaFuzzSeeds OUTDIR [JSGSConfig.xml ...]
// A few hand-picked expressions, and every formula of the given configuration files with its
// names replaced by numbers as the tax calculation replaces them.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "codedict/formula/TaxFormulaConfig.h"
#include "rtl/Text.h"

namespace {

const char* const kExpressions[] = {
    "1+2*3",   "(1+2)*3",      "1/3*3",           "-5+2",       "3*-2",         "(-2)*3",
    "5>3&2>1", "0:5+1:7",      "(0:5)+(1:7)",     "max(1,5,3)", "MAX(2,3)",     "0.030",
    "1 2",     "2>=3<>1<=0=1", "max(jsje,0)*0.2", "1,2)+5",     "max(max(1,2)", "12345.67*0.3-2000",
};

std::string Substituted(const std::string& formula, const std::string& qzd) {
    return rtl::ReplaceAllText(rtl::ReplaceAllText(formula, "jsje", "12345.67"), "qzd",
                               qzd.empty() ? "0" : qzd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: FormulaFuzzSeeds OUTDIR [JSGSConfig.xml ...]\n";
        return 2;
    }
    std::vector<std::string> seeds(std::begin(kExpressions), std::end(kExpressions));
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        for (const codedict::TTaxType& set : codedict::ParseJSGSConfig(text.str()).Sets) {
            seeds.push_back(Substituted(set.case_, set.qzd));
            for (const codedict::TDesignFormula& f : set.formulas) {
                for (const std::string* s : {&f.jsgs, &f.jsgs_sl, &f.jsgs_sskcs})
                    seeds.push_back(Substituted(*s, set.qzd));
            }
        }
    }
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(std::string(argv[1]) + "/seed_" + std::to_string(i), std::ios::binary);
        out << seeds[i];
        if (!out) {
            std::cerr << "cannot write seeds to " << argv[1] << "\n";
            return 1;
        }
    }
    return 0;
}
