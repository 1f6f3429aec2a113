#pragma once

#include <filesystem>

#include "host/InstallLayout.h"

// The default installation of the host programs: one folder in the user data folder that every
// run lays out again from the build and reuses (the database and the keys stay).
namespace host {

// What the build made that the installation holds. An empty PayeeCore, WithholdCore, AdminCore or
// DeductCore leaves that plug-in out.
struct TBuiltParts {
    std::filesystem::path ServiceLibrary;
    std::filesystem::path GlobalSvc;
    std::filesystem::path PayeeCore;
    std::filesystem::path WithholdCore;
    std::filesystem::path AdminCore;
    // The special additional deduction services.
    std::filesystem::path DeductCore;
    // The entry plug-in; empty leaves it out.
    std::filesystem::path ShellView;
    // The withholding view plug-in the host opens functions from; empty leaves it out.
    std::filesystem::path WithholdView;
    std::filesystem::path PayeeView;
    // The earlier layout's entry plug-in with its business and company modules; an empty
    // AdminView leaves the layout out.
    std::filesystem::path AdminView;
    std::filesystem::path Zedur;
    std::filesystem::path Castorel;
    // The deduction view plug-in; empty leaves it out.
    std::filesystem::path DeductView;
    std::filesystem::path DBGate;
    // The batch reader program, laid into the client's folder; empty leaves it out.
    std::filesystem::path BatchReader;
    // The gateway of outside programs (libsvcloader.so), laid into the client's folder; empty
    // leaves it out.
    std::filesystem::path Gateway;
    // The shared libraries the others need: the process rendezvous (every library) and the
    // host's library (the entry and view plug-ins). Each folder that holds libraries holds them
    // too: an installed library finds its neighbours beside itself, never in the build.
    std::filesystem::path Rendezvous;
    std::filesystem::path HostLib;
    // The host program, laid into the client's folder: started from there it runs on its
    // installation as it stands. Empty leaves it out.
    std::filesystem::path Host;
    // The certificate vendor's library; empty leaves it out (the keys are made all the same).
    std::filesystem::path VendorCrypt;
    // The installation layout of the build tree: the data files the build ships.
    std::filesystem::path Shipped;
};

// The company the installation holds when its database has none: it declares without the
// network, so that the client logs it in without the tax server.
inline constexpr const char* DefaultCompanyCode = "91110108MA0000000X";
inline constexpr const char* DefaultCompanyName = "示例扣缴单位";

// How a program wants its installation.
struct TInstallChoice {
    // The report program logs a company in without the network; the host starts empty and the
    // user registers one.
    bool DefaultCompany = true;
};

// ULV_INSTALL_DIR when set (made absolute), else <user data folder>/install.
std::filesystem::path DefaultInstallRoot();

// Lays out the installation at `root`, the same whichever program lays it: the folder (mode 0700
// when made here), the service library in Common, the plug-ins in the client's folder (copies an
// earlier version laid in Common removed) and the database library in the root, the root's and
// the client folder's ServiceConfig.app naming the plug-ins, the multi-company launcher, the
// installation keys when it has none, the client's folders, its database brought to the current
// schema level with the income-item rules while it has no rule set and the default company
// while it has no company, its connection file naming the database, the gateway and the host
// program when built with them, the shared libraries beside the libraries of each folder, the
// client's descriptor
// (HostInstall.h), the certificate vendor's library with the keys it lacks (VendorInstall.h), and
// the shipped data files.
// Returns whether the installation existed before.
// Throws rtl::Exception or std::filesystem::filesystem_error when a part cannot be laid down.
bool LayOutDefaultInstall(const std::filesystem::path& root, const TBuiltParts& parts,
                          const TInstallChoice& choice = {});

}  // namespace host
