#pragma once
// The base of every whole-file data table (the plot data, the character table, the save data).
namespace NoltFramework::ResFram::ConifigFrame {

/// A table read whole from one file. Tables are described records (T::Describe()), so every
/// encoding reads and writes them through the generic codecs.
class ExcelBase {
 public:
  ExcelBase() = default;
  ExcelBase(const ExcelBase&) = default;
  ExcelBase& operator=(const ExcelBase&) = default;
  ExcelBase(ExcelBase&&) = default;
  ExcelBase& operator=(ExcelBase&&) = default;
  virtual ~ExcelBase() = default;

  /// Called once on every table the config manager loads, after it is read; does nothing here.
  virtual void Init() {}
};

}  // namespace NoltFramework::ResFram::ConifigFrame
