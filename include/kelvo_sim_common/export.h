/// @file
/// Export macro and the extent of the library's binary interface.
///
/// The library is built with hidden visibility: only what carries KSC_API is exported. On Linux the
/// linker's version script (src/exports.map) then drops whatever else the compiler makes visible,
/// such as instantiations of standard or Boost templates, so the dynamic symbol table holds
/// exactly:
///  - the functions, class members and variables of the namespace KelvoSimCommon that carry
///    KSC_API;
///  - the build identification variables kelvo_sim_common_version, kelvo_sim_common_build_date and
///    kelvo_sim_common_relative_path;
///  - the vtables and typeinfo of the interface's polymorphic classes, dspParamBase and
///    dspOstArrayParam, so that a block can derive from them, call them virtually and test their
///    type across the boundary (dspParam, dspParamCheckerID and EventPort have no virtual
///    functions and so neither);
///  - the message exceptions the library throws, foundation::core::except::Exception<M> for M =
///    dspshared::system::errorInDspModifyBuildInfo, Ostrel::legacy_two_part::p64bitsize,
///    dspshared::system::invalidParameter, dspshared::system::settingNotBinary and
///    dspshared::system::settingNotInRange (the last three when the block handle is null): their
///    member functions, vtables, VTTs, typeinfo and the thunks of their std::exception base. They
///    are instantiated once in the library (extern template in diagnostics.h), so a block that
///    catches one of them by its exact type matches the library's typeinfo.
/// Not exported, because the interface does not need them: the typeinfo and vtables of the host's
/// exception bases (IException, IUserException, IMsgIDException), which the host library exports,
/// and those of boost::exception, which each module keeps for itself (a catch compares the type
/// names).
///
/// On Windows the library is a DLL and exports the same set: KSC_API is __declspec(dllexport) while
/// the library builds (KSC_BUILDING_LIBRARY, set by its build) and __declspec(dllimport) for every
/// user. The message exception's class template itself carries KSC_TEMPLATE_API, which there is
/// empty: its explicit instantiations carry KSC_API and so are the ones exported, while a dllimport
/// template would bind every other instantiation to the DLL too. KSC_IMPORTS_INSTANTIATIONS says
/// whether a user takes those instantiations from the library (extern template): not with MinGW's
/// gcc, which exports their vtables and typeinfo but not their inline members.
///
#pragma once

#if defined(_WIN32)
#if defined(KSC_BUILDING_LIBRARY)
#define KSC_API __declspec(dllexport)
#else
#define KSC_API __declspec(dllimport)
#endif
#define KSC_TEMPLATE_API
#else
#define KSC_API __attribute__((visibility("default")))
#define KSC_TEMPLATE_API KSC_API
#endif

#if defined(_WIN32) && defined(__GNUC__) && !defined(KSC_BUILDING_LIBRARY)
#define KSC_IMPORTS_INSTANTIATIONS 0
#else
#define KSC_IMPORTS_INSTANTIATIONS 1
#endif
