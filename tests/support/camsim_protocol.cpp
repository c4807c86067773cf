#include "camsim_protocol.h"

#include "peer_protocol.h"

#include <sstream>

namespace {

void writeFaults(std::ostream& out, const CamSimFaults& f)
{
    out << f.neverAnswer << ' ' << f.shortCapture << ' ' << f.badLutModeAnswer << ' ' << f.dropWordAck << ' '
        << f.neverReady << ' ' << f.lateReady << ' ' << packHex(f.strayBytes) << ' ' << f.headerless << ' '
        << f.hangUpAfterBytes << ' ' << f.shortCaptureAt;
}

bool readFaults(std::istream& in, CamSimFaults* f)
{
    std::string stray;
    in >> f->neverAnswer >> f->shortCapture >> f->badLutModeAnswer >> f->dropWordAck >> f->neverReady >>
        f->lateReady >> stray >> f->headerless >> f->hangUpAfterBytes >>
        f->shortCaptureAt;
    if (!in)
        return false;
    f->strayBytes = unpackHex(stray);
    return true;
}

}  // namespace

std::string packCamOptions(const CamSimOptions& o)
{
    std::ostringstream out;
    out << o.model << ' ' << int(o.framing) << ' ' << o.fixedScene << ' ' << o.fixedFrame << ' ' << o.seed << ' '
        << o.paceBaud << ' ' << o.processingMs << ' ' << o.keepWireLog << ' ' << o.lightEvery << ' ' << int(o.scene)
        << ' ';
    writeFaults(out, o.faults);
    return out.str();
}

bool unpackCamOptions(const std::string& text, CamSimOptions* o)
{
    std::istringstream in(text);
    int framing = 0, scene = 0;
    in >> o->model >> framing >> o->fixedScene >> o->fixedFrame >> o->seed >> o->paceBaud >> o->processingMs >>
        o->keepWireLog >> o->lightEvery >> scene;
    o->framing = CamFraming(framing);
    o->scene = scene == int(CamScene::Shaded) ? CamScene::Shaded : CamScene::Flat;
    return in && readFaults(in, &o->faults);
}

std::string packCamFaults(const CamSimFaults& faults)
{
    std::ostringstream out;
    writeFaults(out, faults);
    return out.str();
}

bool unpackCamFaults(const std::string& text, CamSimFaults* faults)
{
    std::istringstream in(text);
    return readFaults(in, faults);
}

std::string packWireLog(const std::vector<CamWireChunk>& log)
{
    std::ostringstream out;
    // 17 significant digits bring a double back exactly; the default of 6 would turn 1234.56789
    // into 1234.57.
    out.precision(17);
    out << log.size();
    for (const CamWireChunk& c : log)
        out << ' ' << c.out << ' ' << c.seconds << ' ' << packHex(c.bytes);
    return out.str();
}

std::vector<CamWireChunk> unpackWireLog(const std::string& text)
{
    std::istringstream in(text);
    // An answer of "ERR" is not a number, so the count ends up 0 and the log empty.
    size_t count = 0;
    in >> count;
    std::vector<CamWireChunk> log;
    for (size_t i = 0; i < count; ++i) {
        CamWireChunk c;
        std::string hex;
        // Text that breaks off early yields the chunks read in full up to there.
        if (!(in >> c.out >> c.seconds >> hex))
            break;
        c.bytes = unpackHex(hex);
        log.push_back(c);
    }
    return log;
}

std::string packRegisterWrites(const std::vector<CamRegisterWrite>& writes)
{
    CamBytes flat;
    for (const CamRegisterWrite& w : writes) {
        // Address 0x10 with value 0xFF becomes "10FF".
        flat.push_back(w.address);
        flat.push_back(w.value);
    }
    return packHex(flat);
}

std::vector<CamRegisterWrite> unpackRegisterWrites(const std::string& text)
{
    const CamBytes flat = unpackHex(text);
    std::vector<CamRegisterWrite> writes;
    for (size_t i = 0; i + 1 < flat.size(); i += 2)
        writes.push_back({flat[i], flat[i + 1]});
    return writes;
}
