// Apache FOP made warm on the benchmark's guest list: the XSL-FO file made
// into a PDF file again and again in one Java process, the first runs left
// out, the medians of the others printed in milliseconds: the process's CPU
// time (the compiler and collector threads count too) and the wall time.
// The yardstick of fop_yardstick.sh; not part of the build.
// Usage: GuestListFop FO PDF CONFIG|- WARMUPS RUNS
import java.io.BufferedOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.OutputStream;
import java.lang.management.ManagementFactory;
import java.util.Arrays;
import javax.xml.transform.Result;
import javax.xml.transform.Source;
import javax.xml.transform.Transformer;
import javax.xml.transform.TransformerFactory;
import javax.xml.transform.sax.SAXResult;
import javax.xml.transform.stream.StreamSource;
import org.apache.fop.apps.Fop;
import org.apache.fop.apps.FopFactory;
import org.apache.fop.apps.MimeConstants;

public final class GuestListFop {
    public static void main(String[] args) throws Exception {
        File fo = new File(args[0]);
        File pdf = new File(args[1]);
        FopFactory factory = args[2].equals("-") ? FopFactory.newInstance(fo.getAbsoluteFile().getParentFile().toURI())
                                                 : FopFactory.newInstance(new File(args[2]));
        int warmups = Integer.parseInt(args[3]);
        int runs = Integer.parseInt(args[4]);
        TransformerFactory transformers = TransformerFactory.newInstance();
        com.sun.management.OperatingSystemMXBean os =
            (com.sun.management.OperatingSystemMXBean) ManagementFactory.getOperatingSystemMXBean();
        double[] times = new double[runs];
        double[] cpu = new double[runs];
        for (int i = 0; i < warmups + runs; ++i) {
            long start = System.nanoTime();
            long cpuStart = os.getProcessCpuTime();
            try (OutputStream out = new BufferedOutputStream(new FileOutputStream(pdf))) {
                Fop fop = factory.newFop(MimeConstants.MIME_PDF, out);
                Transformer transformer = transformers.newTransformer();
                Source source = new StreamSource(fo);
                Result result = new SAXResult(fop.getDefaultHandler());
                transformer.transform(source, result);
            }
            double ms = (System.nanoTime() - start) / 1e6;
            double cpuMs = (os.getProcessCpuTime() - cpuStart) / 1e6;
            if (i >= warmups) {
                times[i - warmups] = ms;
                cpu[i - warmups] = cpuMs;
            }
        }
        Arrays.sort(times);
        Arrays.sort(cpu);
        System.out.printf("%.1f %.1f%n", cpu[runs / 2], times[runs / 2]);
    }
}
