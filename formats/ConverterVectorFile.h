// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"
#include "vector/nVectorFile.h"

#include <memory>
#include <string>
#include <vector>

// Any converter of the older family (a `niRead::Tread` subclass) as a format object of the
// vector front `Tvector`: the one piece of glue between the two, so that a converter is its own
// unit plus one registration row `MakeConverterFile<TheConverter>` (FormatRegistry.cpp).
//
// Reading: `Open` hands the converter the front's settings, opens the file (`OpenFile`, which runs
// the header step) and asks the converter's extents once; each read takes the converter's byte
// position as the front's position, then its read step. `Rewind` goes back to the start and runs
// the header step again, so a format with a header line never gives that line as an object.
// Writing: `Create` hands over the settings, makes the output and writes the header step; each
// object goes to the write step; `Close` writes the trailer step and puts the file in place of
// its target (a failed write leaves the old target and a line in the front's log).
//
// A converter takes settings from the front by having either of these members (both optional):
//   void TakeSettings(const Tvector& front);   // before opening or creating
//   void SetDecimals(int decimals);             // whenever the front's decimals change
// hands its layer list back to the front after opening by having a member
//   std::vector<std::string> layers;
// and keeps its header on `Rewind` by declaring `static constexpr bool KeepsHeaderOnRewind = true`.
class TconverterVectorFile : public TvectorFile {
public:
    TconverterVectorFile(std::unique_ptr<niRead::Tread> converter, bool headerOnRewind);
    ~TconverterVectorFile() override;

    bool Open(const std::string& path, const Tvector& front, TvectorPlace place) override;
    bool Create(const std::string& path, const Tvector& front, TvectorPlace place) override;
    bool Close() override;
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const override;
    bool ReadObject(gobRec* obj, TvectorPlace place) override;
    bool WriteObject(gobRec* obj, TvectorPlace place) override;
    bool WriteObjectOnLayer(gobRec* obj, const std::string& layer, TvectorPlace place) override;
    double PercentDone() const override;
    void Rewind(TvectorPlace place) override;
    void Seek(int64_t to, TvectorPlace place) override;
    void SetDecimals(int decimals) override;

    niRead::Tread& Reader() { return *m_converter; }

protected:
    virtual void TakeSettings(const Tvector& /*front*/) {}
    virtual void PassDecimals(int /*decimals*/) {}
    // A converter with layers writes the object on the layer; the others write it as it is.
    virtual void WriteOnLayer(gobRec* obj, const std::string& /*layer*/) { m_converter->WriteObject(obj); }

private:
    std::unique_ptr<niRead::Tread> m_converter;
    bool m_headerOnRewind;
    bool m_writing = false;
    double m_minX = niRead::NoExtentMin, m_minY = niRead::NoExtentMin;
    double m_maxX = niRead::NoExtentMax, m_maxY = niRead::NoExtentMax;
};

template <typename Converter> class TconverterVectorFileOf final : public TconverterVectorFile {
public:
    TconverterVectorFileOf()
        : TconverterVectorFile(std::make_unique<Converter>(), !KeepsHeader()), m_typed(TypedConverter()) {}

protected:
    void TakeSettings(const Tvector& front) override {
        if constexpr (requires(Converter & c) { c.TakeSettings(front); }) {
            m_typed.TakeSettings(front);
        }
    }
    void PassDecimals(int decimals) override {
        if constexpr (requires(Converter & c) { c.SetDecimals(decimals); }) {
            m_typed.SetDecimals(decimals);
        }
    }
    void WriteOnLayer(gobRec* obj, const std::string& layer) override {
        if constexpr (requires(Converter & c) { c.WriteEntity(obj, layer); }) {
            m_typed.WriteEntity(obj, layer);
        } else {
            m_typed.WriteObject(obj);
        }
    }

public:
    std::vector<std::string> Layers() const override {
        if constexpr (requires(const Converter& c) { c.layers; }) {
            return m_typed.layers;
        } else {
            return {};
        }
    }

private:
    static constexpr bool KeepsHeader() {
        if constexpr (requires { Converter::KeepsHeaderOnRewind; }) {
            return Converter::KeepsHeaderOnRewind;
        } else {
            return false;
        }
    }
    Converter& TypedConverter() { return static_cast<Converter&>(Reader()); }

    Converter& m_typed;
};

// The maker a row of the front's format table names.
template <typename Converter> std::unique_ptr<TvectorFile> MakeConverterFile() {
    return std::make_unique<TconverterVectorFileOf<Converter>>();
}
